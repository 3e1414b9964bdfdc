function d = lonedist(a, b)
% The city-block distance between two vectors of one length.
argvet(a, {'double'}, {'vector', 'real'}, mfilename, 'A', 1);
argvet(b, {'double'}, {'vector', 'real'}, mfilename, 'B', 2);
if numel(a) ~= numel(b)
    error('lonedist:lengthMismatch', 'A and B must have the same number of elements.');
end
d = sum(abs(a(:) - b(:)));
end
