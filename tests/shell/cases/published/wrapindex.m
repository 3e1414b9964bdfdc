function j = wrapindex(k, n)
% Indices k wrapped into 1..n, as a ring buffer reads them.
argvet(k, {'numeric'}, {'integer', 'positive'}, mfilename, 'K', 1);
argvet(n, {'numeric'}, {'scalar', 'integer', 'positive'}, mfilename, 'N', 2);
j = mod(k - 1, n) + 1;
end
