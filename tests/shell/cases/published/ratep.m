function r = ratep(varargin)
% Events per unit of time: counts ./ times, in per second or per minute.
p = inputParser;
p.addRequired('counts', @(v) argvet(v, {'numeric'}, {'integer', 'nonnegative'}, 'ratep', 'COUNTS', 1));
p.addRequired('times', @(v) argvet(v, {'double'}, {'positive', 'finite'}, 'ratep', 'TIMES', 2));
p.addParameter('Units', 'second', @ischar);
p.parse(varargin{:});
r = double(p.Results.counts) ./ p.Results.times;
if strcmp(p.Results.Units, 'minute')
    r = r * 60;
end
end
