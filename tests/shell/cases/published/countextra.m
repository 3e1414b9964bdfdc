function n = countextra(x, varargin)
% sum(x), and how many name-value pairs it did not know (KeepUnmatched).
p = inputParser;
p.KeepUnmatched = true;
p.addRequired('x', @(v) argvet(v, {'numeric'}, {'nonempty'}, 'countextra', 'X', 1));
p.addParameter('Weight', 1, @(v) argvet(v, {'double'}, {'scalar', 'nonnegative'}, 'countextra', 'WEIGHT', 2));
p.parse(x, varargin{:});
n = [sum(x(:)) * p.Results.Weight, numel(fieldnames(p.Unmatched))];
end
