function y = runsum(x)
% The running sum of a vector.
argvet(x, {'double'}, {'vector', 'nonnan'}, mfilename, 'X', 1);
y = cumsum(x);
end
