function y = clipp(x, varargin)
% x clipped to [Lower, Upper], given as parameters in any order.
p = inputParser;
p.addRequired('x', @isnumeric);
p.addParameter('Lower', -Inf, @(v) isnumeric(v) && isscalar(v));
p.addParameter('Upper', Inf, @(v) isnumeric(v) && isscalar(v));
p.parse(x, varargin{:});
lo = p.Results.Lower;
hi = p.Results.Upper;
if lo > hi
    error('clipp:emptyRange', 'Lower must not exceed Upper.');
end
y = min(max(x, lo), hi);
end
