function s = vetall(varargin)
% The sum of all inputs, each a nonnegative numeric scalar.
s = 0;
for k = 1:nargin
    argvet(varargin{k}, {'numeric'}, {'scalar', 'nonnegative'}, mfilename, 'VALUE', k);
    s = s + double(varargin{k});
end
end
