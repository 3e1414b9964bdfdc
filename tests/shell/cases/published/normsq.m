function y = normsq(x)
% The squared Euclidean norm of a real vector.
argvet(x, {'double', 'single'}, {'real', 'vector', 'finite'}, mfilename, 'X', 1);
y = sum(x .^ 2);
end
