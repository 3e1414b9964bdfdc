function s = evensum(v)
% The sum of the even elements of an integer-valued array.
argvet(v, {'int8', 'int16', 'int32', 'int64', 'double'}, {'integer'}, mfilename, 'V', 1);
s = sum(v(mod(v, 2) == 0));
end
