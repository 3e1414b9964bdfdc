function m = thresholdp(x, varargin)
% A mask of the elements of x above Level; Level must be positive.
p = inputParser;
p.addRequired('x', @isnumeric);
p.addParameter('Level', 0.5, @(v) v > 0);
p.parse(x, varargin{:});
m = x > p.Results.Level;
end
