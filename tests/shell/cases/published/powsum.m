function s = powsum(x, varargin)
% The sum of the p-th powers of x (of their magnitudes with Absolute).
p = inputParser;
p.addRequired('x', @(v) argvet(v, {'double'}, {'real'}, 'powsum', 'X', 1));
p.addOptional('p', 2, @(v) argvet(v, {'double'}, {'scalar', 'positive', 'finite'}, 'powsum', 'P', 2));
p.addParameter('Absolute', true, @(v) islogical(v) && isscalar(v));
p.parse(x, varargin{:});
if p.Results.Absolute
    x = abs(x);
end
s = sum(x(:) .^ p.Results.p);
end
