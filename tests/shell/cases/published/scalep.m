function y = scalep(x, varargin)
% Gain * x + Offset, with both as parameters.
p = inputParser;
addRequired(p, 'x', @(v) argvet(v, {'numeric'}, {'real'}, 'scalep', 'X', 1));
addParameter(p, 'Gain', 1, @(v) argvet(v, {'double'}, {'scalar', 'positive'}, 'scalep', 'GAIN', 2));
addParameter(p, 'Offset', 0, @(v) argvet(v, {'double'}, {'scalar', 'real', 'finite'}, 'scalep', 'OFFSET', 3));
parse(p, x, varargin{:});
r = p.Results;
y = r.Gain * x + r.Offset;
end
