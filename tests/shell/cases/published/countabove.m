function n = countabove(x, t)
% How many elements of x exceed t.
argvet(x, {'numeric'}, {'real', 'nonnan'}, mfilename, 'X', 1);
argvet(t, {'numeric'}, {'scalar', 'real', 'nonnan'}, mfilename, 'T', 2);
n = numel(find(x > t));
end
