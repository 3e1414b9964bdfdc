function h = hypotof(a, b)
% The hypotenuse of each pair of legs.
argvet(a, {'double'}, {'real', 'nonnegative'}, mfilename, 'A', 1);
argvet(b, {'double'}, {'real', 'nonnegative'}, mfilename, 'B', 2);
h = sqrt(a .^ 2 + b .^ 2);
end
