function y = smoothp(x, varargin)
% A moving mean or sum over a window, vetted through a parser.
p = inputParser;
p.FunctionName = mfilename;
p.addRequired('x', @(v) argvet(v, {'double'}, {'row', 'finite'}, mfilename, 'X', 1));
p.addOptional('width', 3, @(v) argvet(v, {'numeric'}, {'scalar', 'integer', 'positive'}, mfilename, 'WIDTH', 2));
p.addParameter('Mode', 'mean', @ischar);
p.parse(x, varargin{:});
w = p.Results.width;
y = zeros(1, numel(x) - w + 1);
for k = 1:numel(y)
    y(k) = sum(x(k:k + w - 1));
end
if strcmp(p.Results.Mode, 'mean')
    y = y / w;
end
end
