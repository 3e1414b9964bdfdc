function tf = isprimenum(n)
% True when the whole number n is prime, by trial division.
argvet(n, {'numeric'}, {'scalar', 'integer', 'nonnegative'}, mfilename, 'N', 1);
tf = n >= 2;
d = 2;
while tf && d * d <= n
    tf = mod(n, d) ~= 0;
    d = d + 1;
end
end
