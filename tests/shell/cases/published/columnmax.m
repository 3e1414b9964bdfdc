function m = columnmax(A)
% The largest element of each column, each column vetted as it is read.
argvet(A, {'double'}, {'2d', 'nonempty'}, mfilename, 'A', 1);
m = zeros(1, size(A, 2));
for j = 1:size(A, 2)
    argvet(A(:, j), {'double'}, {'nonnan'}, mfilename, 'column of A', 1);
    m(j) = max(A(:, j));
end
end
