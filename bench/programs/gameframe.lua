-- The natives the Krin program calls, as a Lua game would have them.
local physics = {}
function physics.applyGravity(vy, g, dt, maxVel)
  local v = g * dt + vy
  if maxVel < v then return maxVel end
  return v
end
function physics.checkAABB(x1, y1, w1, h1, x2, y2, w2, h2)
  return not (x2 > x1 + w1 or x1 > x2 + w2 or y2 > y1 + h1 or y1 > y2 + h2)
end
local function distance(x1, y1, x2, y2)
  local dx, dy = x2 - x1, y2 - y1
  return math.sqrt(dx * dx + dy * dy)
end
local function clamp(v, lo, hi)
  if v < lo then return lo end
  if hi < v then return hi end
  return v
end
local sin, cos = math.sin, math.cos

local entities = {}
for i = 0, 1999 do
  entities[i + 1] = { x = (i * 37) % 800, y = (i * 91) % 500, vx = (i % 7) - 3, vy = 0, hp = 100, hits = 0 }
end

local dt = 1 / 60
local hits = 0
local frame = 0
while frame < 1200 do
  local px = 400 + cos(frame * 0.05) * 200
  local py = 300 + sin(frame * 0.05) * 150
  local n = #entities
  local i = 0
  while i < n do
    local e = entities[i + 1]
    e.vy = physics.applyGravity(e.vy, 300, dt, 400)
    local dx = px - e.x
    local dy = py - e.y
    local d = distance(e.x, e.y, px, py)
    if d > 1 then
      e.vx = e.vx + dx / d * 20 * dt
      e.vy = e.vy + dy / d * 20 * dt
    end
    e.x = clamp(e.x + e.vx * dt, 0, 790)
    e.y = e.y + e.vy * dt
    if e.y > 590 then
      e.y = 590
      e.vy = -e.vy * 0.8
    end
    if physics.checkAABB(e.x, e.y, 10, 10, px - 20, py - 20, 40, 40) then
      e.hits = e.hits + 1
      e.hp = e.hp - 1
      hits = hits + 1
    end
    i = i + 1
  end
  frame = frame + 1
end

local sx, sy, hp = 0, 0, 0
for _, e in ipairs(entities) do
  sx = sx + e.x
  sy = sy + e.y
  hp = hp + e.hp
end
print(string.format("%d %d %.3f %.3f", hits, hp, sx, sy))
