function y = rmsof(x)
% The root mean square of the elements of x.
argvet(x, {'numeric'}, {'nonempty', 'real'}, mfilename, 'X', 1);
y = sqrt(sum(double(x(:)) .^ 2) / numel(x));
end
