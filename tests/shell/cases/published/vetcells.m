function t = vetcells(c)
% The sum of every entry of a cell of finite double arrays.
argvet(c, {'cell'}, {'nonempty'}, mfilename, 'C', 1);
t = 0;
for k = 1:numel(c)
    argvet(c{k}, {'double'}, {'finite'}, mfilename, 'C entry', k);
    t = t + sum(c{k}(:));
end
end
