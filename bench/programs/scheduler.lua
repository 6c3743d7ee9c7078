local function newTask(id, next)
  return { id = id, pri = id, next = next, queue = nil, count = 0, sum = 0, target = nil, alt = nil }
end

local function newPacket(id)
  return { id = id, link = nil, kind = id % 3, datum = id, a = 0, b = 0 }
end

local function append(pkt, queue)
  pkt.link = nil
  if queue == nil then return pkt end
  local last = queue
  while last.link ~= nil do last = last.link end
  last.link = pkt
  return queue
end

local function run(task, pkt)
  task.count = task.count + 1
  pkt.datum = (pkt.datum * 3 + task.id + task.count) % 10007
  if pkt.kind == 0 then pkt.a = pkt.a + 1 end
  if pkt.kind ~= 0 then pkt.b = pkt.b + pkt.kind end
  task.sum = (task.sum + pkt.datum) % 1000003
  if pkt.datum % 2 == 0 then return task.target end
  return task.alt
end

local ntasks = 10
local tasks = {}
local head = nil
local i = 0
while i < ntasks do
  head = newTask(i, head)
  tasks[i] = head
  i = i + 1
end
i = 0
while i < ntasks do
  local t = tasks[i]
  t.target = tasks[(i * 3 + 1) % ntasks]
  t.alt = tasks[(i * 7 + 4) % ntasks]
  i = i + 1
end
local packets = {}
i = 0
while i < 30 do
  local p = newPacket(i)
  packets[i] = p
  local t = tasks[i % ntasks]
  t.queue = append(p, t.queue)
  i = i + 1
end

local steps = 0
local idle = 0
local cur = head
while steps < 3000000 do
  local pkt = cur.queue
  if pkt == nil then
    idle = idle + 1
    cur = cur.next
    if cur == nil then cur = head end
  else
    cur.queue = pkt.link
    local dest = run(cur, pkt)
    dest.queue = append(pkt, dest.queue)
    if dest.pri > cur.pri then cur = dest end
    steps = steps + 1
  end
end

local total = 0
local t = head
while t ~= nil do
  total = (total * 31 + t.count * 7 + t.sum) % 1000003
  t = t.next
end
local pa, pb = 0, 0
i = 0
while i < 30 do
  local p = packets[i]
  pa = pa + p.a
  pb = pb + p.b
  i = i + 1
end
print(total .. " " .. idle .. " " .. pa .. " " .. pb)
