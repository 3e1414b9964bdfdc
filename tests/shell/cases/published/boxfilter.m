function y = boxfilter(x, w)
% The centred moving sum of x over an odd window w; the ends use what there is.
argvet(x, {'double'}, {'row', 'finite'}, mfilename, 'X', 1);
argvet(w, {'numeric'}, {'scalar', 'integer', 'positive', 'odd'}, mfilename, 'W', 2);
h = (w - 1) / 2;
y = zeros(size(x));
for k = 1:numel(x)
    y(k) = sum(x(max(1, k - h):min(numel(x), k + h)));
end
end
