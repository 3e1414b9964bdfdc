function n = histcount(x, varargin)
% Counts of x in nbins equal bins over [min(x), max(x)].
p = inputParser;
p.addRequired('x', @(v) argvet(v, {'double'}, {'vector', 'nonempty', 'finite'}, 'histcount', 'X', 1));
p.addOptional('nbins', 4, @(v) argvet(v, {'numeric'}, {'scalar', 'integer', 'positive'}, 'histcount', 'NBINS', 2));
p.addParameter('Normalize', false, @islogical);
p.parse(x, varargin{:});
nb = p.Results.nbins;
lo = min(x);
span = max(x) - lo;
if span == 0
    span = 1;
end
bin = min(floor((x - lo) / span * nb) + 1, nb);
n = zeros(1, nb);
for k = 1:numel(bin)
    n(bin(k)) = n(bin(k)) + 1;
end
if p.Results.Normalize
    n = n / numel(x);
end
end
