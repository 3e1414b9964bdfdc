function y = scaled(x, k)
  y = x * k;
end
