function y = horner(c, x)
% The polynomial with coefficients c (highest power first) at each x.
argvet(c, {'double'}, {'vector', 'nonempty', 'finite'}, mfilename, 'C', 1);
argvet(x, {'double'}, {'real'}, mfilename, 'X', 2);
y = zeros(size(x));
for k = 1:numel(c)
    y = y .* x + c(k);
end
end
