function s = rowsums(A)
% The sum of each row of a matrix.
argvet(A, {'numeric', 'logical'}, {'2d', 'nonsparse'}, mfilename, 'A', 1);
s = sum(A, 2);
end
