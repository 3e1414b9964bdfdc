function vetted(x)
% argvet names the function through mfilename.
argvet(x, {'double'}, {'nonnegative'}, mfilename, 'x', 1);
end
