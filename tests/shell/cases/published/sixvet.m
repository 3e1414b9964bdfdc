function y = sixvet(varargin)
% Six inputs vetted through one parser: two required, two optional, two
% parameters; y = a * (x + b) .^ c with a floor and a cap.
p = inputParser;
p.FunctionName = 'sixvet';
p.addRequired('x', @(v) argvet(v, {'double'}, {'real', 'finite'}, 'sixvet', 'X', 1));
p.addRequired('a', @(v) argvet(v, {'double'}, {'scalar', 'nonzero'}, 'sixvet', 'A', 2));
p.addOptional('b', 0, @(v) argvet(v, {'double'}, {'scalar', 'real', 'finite'}, 'sixvet', 'B', 3));
p.addOptional('c', 1, @(v) argvet(v, {'numeric'}, {'scalar', 'integer', 'positive'}, 'sixvet', 'C', 4));
p.addParameter('Floor', -Inf, @(v) argvet(v, {'double'}, {'scalar', 'nonnan'}, 'sixvet', 'FLOOR', 5));
p.addParameter('Cap', Inf, @(v) argvet(v, {'double'}, {'scalar', 'nonnan'}, 'sixvet', 'CAP', 6));
p.parse(varargin{:});
r = p.Results;
y = min(max(r.a * (r.x + r.b) .^ r.c, r.Floor), r.Cap);
end
