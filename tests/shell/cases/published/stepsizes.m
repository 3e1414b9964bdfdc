function d = stepsizes(t)
% The steps between successive times of a strictly increasing row.
argvet(t, {'double'}, {'row', 'finite'}, mfilename, 'T', 1);
d = diff(t);
if any(d <= 0)
    error('stepsizes:notIncreasing', 'T must increase strictly.');
end
end
