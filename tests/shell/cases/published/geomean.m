function g = geomean(x)
% The geometric mean of a positive vector.
argvet(x, {'double'}, {'vector', 'nonempty', 'positive', 'finite'}, mfilename, 'X', 1);
g = exp(sum(log(x)) / numel(x));
end
