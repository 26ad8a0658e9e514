-- The nearest LÖVE calls to bench_lua_calls' cases, with the JIT off (the engine's Lua is an
-- interpreter): each a loop of calls less the same loop empty, in nanoseconds of the thread's
-- CPU time a call, the median of ROUNDS rounds. Prints one "name ns" line a case, then quits.
jit.off()
local ffi = require("ffi")
ffi.cdef [[
typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
int clock_gettime(int clock, bench_timespec* now);
]]
local CLOCK_THREAD_CPUTIME_ID = 3
local now = ffi.new("bench_timespec")
local function cpu()
  ffi.C.clock_gettime(CLOCK_THREAD_CPUTIME_ID, now)
  return tonumber(now.tv_sec) + tonumber(now.tv_nsec) * 1e-9
end

local ROUNDS = tonumber(os.getenv("ROUNDS") or "5")
local tr, img

local cases = {
  {"empty loop", 1000000, function(n) for i = 1, n do end end},
  {"tr:setTransformation(x, y)", 1000000, function(n) for i = 1, n do tr:setTransformation(i, i) end end},
  {"tr:transformPoint(x, y)", 1000000, function(n) for i = 1, n do tr:transformPoint(i, i) end end},
  {"img:getDimensions()", 1000000, function(n) for i = 1, n do img:getDimensions() end end},
  {"tr:setTransformation(x, y, r)", 1000000, function(n) for i = 1, n do tr:setTransformation(0, 0, i) end end},
  {"new table {x, y}", 1000000, function(n) local t for i = 1, n do t = {x = i, y = i} end end},
  {"love.math.newTransform()", 200000, function(n) for i = 1, n do love.math.newTransform() end end},
}

function love.load()
  tr = love.math.newTransform()
  img = love.graphics.newImage(love.image.newImageData(32, 32))
  local took = {}
  for round = 1, ROUNDS do
    for k, c in ipairs(cases) do
      collectgarbage("collect")
      local start = cpu()
      c[3](c[2])
      took[k] = took[k] or {}
      table.insert(took[k], (cpu() - start) / c[2])
    end
  end
  local function median(v) table.sort(v) return v[math.floor(#v / 2) + 1] end
  local empty = median(took[1])
  for k = 2, #cases do
    io.write(string.format("%s %.0f\n", cases[k][1], (median(took[k]) - empty) * 1e9))
  end
  io.flush()
  love.event.quit()
end
