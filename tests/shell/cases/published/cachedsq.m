function y = cachedsq(k)
% k^2 for whole k from 1 to 100, from a table kept between calls.
persistent table
argvet(k, {'numeric'}, {'scalar', 'integer', 'positive'}, mfilename, 'K', 1);
if isempty(table)
    table = (1:100) .^ 2;
end
if k > numel(table)
    error('cachedsq:outOfTable', 'K must be at most %d.', numel(table));
end
y = table(k);
end
