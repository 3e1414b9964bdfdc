function y = topk(x, k)
% The k largest elements of x, largest first.
argvet(x, {'double'}, {'vector', 'nonempty', 'nonnan'}, mfilename, 'X', 1);
argvet(k, {'numeric'}, {'scalar', 'integer', 'positive'}, mfilename, 'K', 2);
if k > numel(x)
    error('topk:tooMany', 'K is %d, but X has only %d elements.', k, numel(x));
end
s = flip(sort(x(:)'));
y = s(1:k);
end
