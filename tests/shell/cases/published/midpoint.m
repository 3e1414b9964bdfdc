function m = midpoint(a, b)
% The point halfway between a and b, given both.
narginchk(2, 2);
nargoutchk(0, 1);
argvet(a, {'double'}, {'real', 'finite'}, mfilename, 'A', 1);
argvet(b, {'double'}, {'real', 'finite'}, mfilename, 'B', 2);
m = (a + b) / 2;
end
