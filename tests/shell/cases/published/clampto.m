function y = clampto(x, lo, hi)
% x with every element held to [lo, hi].
argvet(x, {'numeric'}, {'real'}, mfilename, 'X', 1);
argvet(lo, {'numeric'}, {'scalar', 'real'}, mfilename, 'LO', 2);
argvet(hi, {'numeric'}, {'scalar', 'real'}, mfilename, 'HI', 3);
if lo > hi
    error('clampto:emptyRange', 'LO (%g) must not exceed HI (%g).', lo, hi);
end
y = min(max(x, lo), hi);
end
