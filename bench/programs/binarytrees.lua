local function bottomUp(depth)
  if depth == 0 then return { left = nil, right = nil } end
  return { left = bottomUp(depth - 1), right = bottomUp(depth - 1) }
end

local function check(tree)
  if tree.left == nil then return 1 end
  return 1 + check(tree.left) + check(tree.right)
end

local maxDepth = 12
local stretch = maxDepth + 1
print("stretch tree of depth " .. stretch .. " check: " .. check(bottomUp(stretch)))
local longLived = bottomUp(maxDepth)
local depth = 4
while depth <= maxDepth do
  local iterations = math.floor(2 ^ (maxDepth - depth + 4))
  local sum = 0
  local i = 0
  while i < iterations do
    sum = sum + check(bottomUp(depth))
    i = i + 1
  end
  print(iterations .. " trees of depth " .. depth .. " check: " .. sum)
  depth = depth + 2
end
print("long lived tree of depth " .. maxDepth .. " check: " .. check(longLived))
