function n = collatz(m)
% The steps the Collatz map takes from m to 1.
argvet(m, {'numeric'}, {'scalar', 'integer', 'positive'}, mfilename, 'M', 1);
n = 0;
while m ~= 1
    if mod(m, 2) == 0
        m = m / 2;
    else
        m = 3 * m + 1;
    end
    n = n + 1;
end
end
