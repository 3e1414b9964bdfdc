function y = softthresh(x, t)
% Soft thresholding: each element moved toward zero by t, stopping at zero.
argvet(x, {'double'}, {'real'}, mfilename, 'X', 1);
argvet(t, {'double'}, {'scalar', 'nonnegative', 'finite'}, mfilename, 'T', 2);
y = sign(x) .* max(abs(x) - t, 0);
end
