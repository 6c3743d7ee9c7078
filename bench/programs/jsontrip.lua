local cjson = require("cjson")

local records = {}
for i = 0, 199 do
  records[i + 1] = { id = i, name = "item" .. i, score = (i * 7) % 101, alive = (i % 2 == 0), pos = { x = i, y = i * 2 }, tags = { color = "red", shape = "box" } }
end
local data = { version = 3, title = "save", round = 0, records = records }
local round = 0
while round < 2000 do
  data = cjson.decode(cjson.encode(data))
  data.round = data.round + 1
  round = round + 1
end
local score, xs, alive = 0, 0, 0
local list = data.records
for i = 1, #list do
  local r = list[i]
  score = score + r.score
  xs = xs + r.pos.x + r.pos.y
  if r.alive then alive = alive + 1 end
end
print(string.format("%d %d %d %d %s %s", data.round, score, xs, alive, list[8].name, list[10].tags.shape))
