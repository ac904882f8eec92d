-- Wireshark dissector for the traffic traces of the printer utility (`prtutil --trace FILE.pcapng`,
-- `printer-utility --trace FILE`): link type 147 (DLT_USER0), one interface per connection named by its
-- port descriptor, one packet per write (outbound) or read (inbound). Decodes the key protocol's
-- getkey/setkey frames and acknowledgements, the do/getval/setval text commands, the parameter block
-- requests and blocks (checksum verdict), the DC2 F, vector-font, "font_download" and "ota" download
-- packets and their replies (sums, statuses), and the ESC/POS real-time status requests and replies.
--
-- Load it for one run:  tshark -X lua_script:printer-utility.lua -r trace.pcapng -V
-- or for good: copy it into ~/.local/lib/wireshark/plugins/ (Wireshark's personal Lua plugins folder).
--
-- A reply is read in the light of the request before it on the same connection, so open a whole trace:
-- a reply alone is decoded by its shape only. Secrets of a redacted trace show as '*'.

local proto = Proto("prtutil", "Printer utility traffic")

local f = {
    direction = ProtoField.string("prtutil.direction", "Direction"),
    kind = ProtoField.string("prtutil.kind", "Kind"),
    word = ProtoField.string("prtutil.word", "Command"),
    area = ProtoField.uint8("prtutil.area", "Area", base.DEC, {[0] = "factory", [1] = "customer"}),
    key = ProtoField.uint16("prtutil.key", "Key", base.DEC),
    length = ProtoField.uint8("prtutil.length", "Length", base.DEC),
    value = ProtoField.bytes("prtutil.value", "Value"),
    value_text = ProtoField.string("prtutil.value_text", "Value as text"),
    ack_status = ProtoField.uint8("prtutil.ack_status", "Acknowledgement status", base.DEC,
        {[0] = "accepted", [4] = "accepted"}),
    name = ProtoField.string("prtutil.name", "Name"),
    arguments = ProtoField.string("prtutil.arguments", "Arguments"),
    checksum = ProtoField.uint16("prtutil.checksum", "Checksum", base.HEX),
    checksum_computed = ProtoField.uint16("prtutil.checksum_computed", "Computed checksum", base.HEX),
    checksum_status = ProtoField.string("prtutil.checksum_status", "Checksum status"),
    packet_index = ProtoField.uint32("prtutil.packet_index", "Packet index", base.DEC),
    packet_bytes = ProtoField.uint16("prtutil.packet_bytes", "File bytes in packet", base.DEC),
    data = ProtoField.bytes("prtutil.data", "Data"),
    status = ProtoField.uint16("prtutil.status", "Status", base.DEC, {[0] = "success"}),
    offset = ProtoField.uint32("prtutil.offset", "Offset", base.DEC),
    data_length = ProtoField.uint32("prtutil.data_length", "Data length", base.DEC),
    crc = ProtoField.uint32("prtutil.crc", "CRC", base.HEX),
    crc_status = ProtoField.string("prtutil.crc_status", "CRC status"),
    rt_request = ProtoField.uint8("prtutil.rt_request", "Real-time status request n", base.DEC,
        {[1] = "printer", [2] = "off-line cause", [3] = "error cause", [4] = "paper sensor"}),
    rt_status = ProtoField.uint8("prtutil.rt_status", "Real-time status", base.HEX),
    reply_to = ProtoField.string("prtutil.reply_to", "Reply to"),
    text = ProtoField.string("prtutil.text", "Text"),
}
local list = {}
for _, field in pairs(f) do list[#list + 1] = field end
proto.fields = list

local interface_field = Field.new("frame.interface_id")
local PREFIX = "\27\28\38\32\86\49\32" -- ESC FS "& V1 "
local FILE_MARK = "\221\204\187\170"     -- DD CC BB AA

-- Per connection, the request a reply answers; per frame, what it was found to answer (kept from the
-- first pass, so the GUI shows the same when it dissects a frame again).
local last_request = {}
local reply_of = {}

local function sum16(tvb, from, count)
    local s = 0
    for i = from, from + count - 1 do s = s + tvb(i, 1):uint() end
    return s % 65536
end

-- The printer's CRC: reflected polynomial EDB88320 from a zero register, complemented.
local function printer_crc(tvb, from, count)
    local crc = 0
    for i = from, from + count - 1 do
        crc = bit32.bxor(crc, tvb(i, 1):uint())
        for _ = 1, 8 do
            if bit32.band(crc, 1) == 1 then
                crc = bit32.bxor(bit32.rshift(crc, 1), 0xEDB88320)
            else
                crc = bit32.rshift(crc, 1)
            end
        end
    end
    return bit32.bnot(crc)
end

local function printable(s)
    return (s:gsub("%z+$", ""):gsub("[%c\128-\255]", "."))
end

-- A value as the info column shows it: its text when it is printable text, else its hex.
local function shown(tvb, raw)
    local text = raw:gsub("%z+$", "")
    if #text >= 2 and not text:find("[^\32-\126]") then return '"' .. text .. '"' end
    return tostring(tvb:bytes())
end

local function verdict(good) return good and "good" or "bad" end

local function add_block(tree, tvb, info)
    local n = tvb:len()
    local stored = tvb(n - 2, 2):le_uint()
    local computed = sum16(tvb, 0, n - 2)
    local t = tree:add(f.kind, tvb(0, n), "parameter block")
    t:add(f.data, tvb(0, n - 2))
    t:add_le(f.checksum, tvb(n - 2, 2))
    t:add(f.checksum_computed, computed):set_generated()
    t:add(f.checksum_status, verdict(stored == computed)):set_generated()
    return string.format("%sparameter block, %d bytes, checksum %s", info, n, verdict(stored == computed))
end

-- A file packet (DC2 F or vector font): mark, index, file bytes, data, sum of everything before it.
local function add_file_packet(tree, tvb)
    local n = tvb:len()
    local t = tree:add(f.kind, tvb(0, n), "download file packet")
    t:add_le(f.packet_index, tvb(4, 4))
    t:add_le(f.packet_bytes, tvb(8, 2))
    if n > 12 then t:add(f.data, tvb(10, n - 12)) end
    local stored, computed = tvb(n - 2, 2):le_uint(), sum16(tvb, 0, n - 2)
    t:add_le(f.checksum, tvb(n - 2, 2))
    t:add(f.checksum_status, verdict(stored == computed)):set_generated()
    return string.format("file packet %d, %d bytes, sum %s", tvb(4, 4):le_uint(), tvb(8, 2):le_uint(),
        verdict(stored == computed))
end

local function add_file_reply(tree, tvb)
    local t = tree:add(f.kind, tvb(0, 12), "download file packet reply")
    t:add_le(f.packet_index, tvb(4, 4))
    t:add_le(f.status, tvb(8, 2))
    local good = tvb(10, 2):le_uint() == sum16(tvb, 0, 10)
    t:add_le(f.checksum, tvb(10, 2))
    t:add(f.checksum_status, verdict(good)):set_generated()
    local status = tvb(8, 2):le_uint()
    return string.format("file packet %d reply: status %d (%s), sum %s", tvb(4, 4):le_uint(), status,
        status == 0 and "success" or "failure", verdict(good))
end

local function add_parameter_reply(tree, tvb)
    local t = tree:add(f.kind, tvb(0, 8), "download packet reply")
    t:add_le(f.offset, tvb(3, 4))
    t:add(f.status, tvb(7, 1))
    local status = tvb(7, 1):uint()
    return string.format("download packet reply at %d: status %d (%s)", tvb(3, 4):le_uint(), status,
        status == 0 and "success" or "failure")
end

-- A key-protocol line (after the prefix): getkey/setkey frames, or a text command.
local function dissect_key_protocol(tvb, tree, request)
    local n = tvb:len()
    local word = n >= 13 and tvb(7, 6):string() or ""
    if (word == "getkey" or word == "setkey") and n >= 19 then
        local t = tree:add(f.kind, tvb(0, n), "key frame")
        t:add(f.word, tvb(7, 6))
        t:add(f.area, tvb(15, 1))
        t:add_le(f.key, tvb(16, 2))
        t:add(f.length, tvb(18, 1))
        local key = tvb(16, 2):le_uint()
        request.word, request.key = word, key
        if word == "setkey" and n > 19 then
            t:add(f.value, tvb(19, n - 19))
            t:add(f.value_text, printable(tvb(19, n - 19):raw()))
            return string.format("setkey area %d key %d length %d value %s", tvb(15, 1):uint(), key,
                tvb(18, 1):uint(), shown(tvb(19, n - 19), tvb(19, n - 19):raw()))
        end
        return string.format("%s area %d key %d length %d", word, tvb(15, 1):uint(), key, tvb(18, 1):uint())
    end
    local raw = tvb:raw()
    local line_end = raw:find("\r\n", 8, true)
    local line = raw:sub(8, (line_end or n + 1) - 1)
    local command = line:match("^(%a+) ") or line
    local t = tree:add(f.kind, tvb(0, n), "text command")
    t:add(f.word, tvb(7, #command), command)
    local name = line:match('^%a+ "([^"]*)"')
    if name then t:add(f.name, name) end
    local rest = name and line:match('^%a+ "[^"]*"%s*(.*)$') or ""
    if rest ~= "" then t:add(f.arguments, rest) end
    request.word, request.name = command, name
    local info = string.format('%s "%s"%s', command, name or "", rest ~= "" and (" " .. rest) or "")
    -- "font_download" and "ota" packets: offset, length, CRC and the data after the line.
    if command == "do" and (name == "font_download" or name == "ota") and line_end and n >= line_end + 13 then
        local at = line_end + 1
        local length = tvb(at + 4, 4):le_uint()
        t:add_le(f.offset, tvb(at, 4))
        t:add_le(f.data_length, tvb(at + 4, 4))
        t:add_le(f.crc, tvb(at + 8, 4))
        local data = math.min(length, n - at - 12)
        if data > 0 then t:add(f.data, tvb(at + 12, data)) end
        local good = data == length and printer_crc(tvb, at + 12, data) == tvb(at + 8, 4):le_uint()
        t:add(f.crc_status, verdict(good)):set_generated()
        request.word = "download packet"
        info = string.format('%s packet at %d, %d bytes, CRC %s', name, tvb(at, 4):le_uint(), length, verdict(good))
    end
    return info
end

local function dissect_outbound(tvb, tree, request)
    local n, raw = tvb:len(), tvb:raw()
    if raw:sub(1, 7) == PREFIX then return dissect_key_protocol(tvb, tree, request) end
    if raw == "\18\98" or raw == "ZZZCR\n" then
        request.word = "block read"
        tree:add(f.kind, tvb(0, n), "parameter block read request")
        return "parameter block read request"
    end
    if raw == "\18\99" or raw == "ZZZCW " then
        request.word = "block write"
        tree:add(f.kind, tvb(0, n), "parameter block write request")
        return "parameter block write request"
    end
    if raw == "\18\70" then
        request.word = "DC2 F"
        tree:add(f.kind, tvb(0, n), "DC2 F: font library download")
        return "DC2 F font library download"
    end
    if n >= 12 and raw:sub(1, 4) == FILE_MARK then
        request.word = "file packet"
        return add_file_packet(tree, tvb)
    end
    if n >= 3 and n % 3 == 0 and raw:match("^(\16\4.)+$") then
        request.word = "real-time status"
        local parts = {}
        for i = 0, n - 1, 3 do
            tree:add(f.kind, tvb(i, 3), "ESC/POS real-time status request"):add(f.rt_request, tvb(i + 2, 1))
            parts[#parts + 1] = tostring(tvb(i + 2, 1):uint())
        end
        return "real-time status request (DLE EOT " .. table.concat(parts, ", ") .. ")"
    end
    if n >= 3 and raw:byte(1) == 0x78 then return add_block(tree, tvb, "") end
    request.word = nil
    tree:add(f.text, printable(raw:sub(1, 200)))
    return string.format("data, %d bytes", n)
end

local function dissect_inbound(tvb, tree, request)
    local n, raw = tvb:len(), tvb:raw()
    local word = request and request.word
    if word then tree:add(f.reply_to, word):set_generated() end
    if word == "setkey" and n == 3 then
        local t = tree:add(f.kind, tvb(0, 3), "setkey acknowledgement")
        t:add_le(f.key, tvb(0, 2))
        t:add(f.ack_status, tvb(2, 1))
        local status = tvb(2, 1):uint()
        return string.format("setkey acknowledgement key %d status %d (%s)", tvb(0, 2):le_uint(), status,
            (status == 0 or status == 4) and "accepted" or "refused")
    end
    if word == "getkey" then
        local t = tree:add(f.kind, tvb(0, n), "getkey reply")
        t:add(f.key, request.key):set_generated()
        t:add(f.value, tvb(0, n))
        t:add(f.value_text, printable(raw))
        return string.format("getkey reply key %d value %s", request.key, shown(tvb, raw))
    end
    if (word == "block read" or word == nil) and n >= 3 and raw:byte(1) == 0x78 then
        return add_block(tree, tvb, "")
    end
    if word == "real-time status" and n >= 1 then
        for i = 0, n - 1 do tree:add(f.rt_status, tvb(i, 1)) end
        return "real-time status " .. tostring(tvb:bytes())
    end
    if n == 12 and raw:sub(1, 4) == FILE_MARK then return add_file_reply(tree, tvb) end
    if n == 8 and raw:sub(1, 3) == "\27\28\38" then return add_parameter_reply(tree, tvb) end
    if word == "getval" and request.name then
        tree:add(f.name, request.name):set_generated()
        tree:add(f.value, tvb(0, n))
        tree:add(f.value_text, printable(raw))
        return string.format('getval "%s" reply %s', request.name, printable(raw))
    end
    tree:add(f.text, printable(raw:sub(1, 200)))
    return string.format("reply %s%s", n <= 32 and shown(tvb, raw) or (n .. " bytes"), word and (" to " .. word) or "")
end

function proto.dissector(tvb, pinfo, tree)
    if tvb:len() == 0 then return 0 end
    pinfo.cols.protocol = "PRTUTIL"
    local subtree = tree:add(proto, tvb(), "Printer utility traffic")
    local interface = interface_field()
    local conn = interface and interface.value or 0
    local outbound = pinfo.p2p_dir == 0
    subtree:add(f.direction, outbound and "host to printer" or "printer to host"):set_generated()
    local info
    if outbound then
        local request = {}
        info = dissect_outbound(tvb, subtree, request)
        -- A block after a block write request is part of that request.
        if not pinfo.visited and not (request.word == nil and last_request[conn]
            and last_request[conn].word == "block write") then
            last_request[conn] = request
        end
    else
        if not pinfo.visited then reply_of[pinfo.number] = last_request[conn] end
        info = dissect_inbound(tvb, subtree, reply_of[pinfo.number])
    end
    pinfo.cols.info = (outbound and "> " or "< ") .. info
    return tvb:len()
end

local encap = (wtap_encaps and wtap_encaps.USER0) or (wtap and wtap.USER0) or 45
DissectorTable.get("wtap_encap"):add(encap, proto)
