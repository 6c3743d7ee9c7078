local sum = 0
local i = 0
while i < 10000000 do
  local t = i * 3 + 1
  local u = t % 7
  local v = (u * u + i) % 13
  local w = v * 2 - u
  local z = (w * 5 + t + 30) % 11
  sum = sum + w + u + z
  i = i + 1
end
print(string.format("%d", sum))
