function y = cumnorm(x, opts)
% The running sum of x divided by Scale, the options given as a struct.
p = inputParser;
p.StructExpand = true;
p.addRequired('x', @(v) argvet(v, {'double'}, {'vector', 'finite'}, 'cumnorm', 'X', 1));
p.addParameter('Scale', 1, @(v) argvet(v, {'double'}, {'scalar', 'nonzero'}, 'cumnorm', 'SCALE', 2));
p.addParameter('Reverse', false, @islogical);
if nargin < 2
    p.parse(x);
else
    p.parse(x, opts);
end
if p.Results.Reverse
    x = flip(x);
end
y = cumsum(x) / p.Results.Scale;
end
