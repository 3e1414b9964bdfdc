function y = movavg(x, n)
% The mean of each n neighbours of x.
argvet(x, {'double', 'single'}, {'real', 'vector', 'finite'}, mfilename, 'X', 1);
argvet(n, {'numeric'}, {'scalar', 'integer', 'positive'}, mfilename, 'N', 2);
y = zeros(1, numel(x) - n + 1);
for k = 1:numel(y)
    y(k) = sum(x(k:k + n - 1)) / n;
end
end
