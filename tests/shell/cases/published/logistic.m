function y = logistic(x, k)
% The logistic curve 1 ./ (1 + exp(-k x)).
argvet(x, {'double'}, {'real', 'finite'}, mfilename, 'X', 1);
argvet(k, {'double'}, {'scalar', 'positive'}, mfilename, 'K', 2);
y = 1 ./ (1 + exp(-k * x));
end
