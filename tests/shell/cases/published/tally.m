function n = tally(x)
% Calls so far (persistent), after vetting x: the count goes up only for a good x.
persistent calls
argvet(x, {'numeric'}, {'nonempty'}, mfilename, 'X', 1);
if isempty(calls)
    calls = 0;
end
calls = calls + 1;
n = calls;
end
