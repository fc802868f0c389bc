#!/usr/bin/env python3
"""A small SQL Server stand-in for the ODBC tests.

It speaks enough of the TDS 7.4 wire protocol (as Microsoft documents it) for the FreeTDS
ODBC driver to log in, send batches, parameterised statements (sp_executesql) and
procedure calls, and read row sets, row counts, errors and transaction changes back. It
runs no SQL: each statement it knows has a scripted answer (see answer()), and any other
statement is refused with an error that names it, so a test never passes on a guess.

Listens on 127.0.0.1 only, on a free port that it prints on its first line of output.
Stops by itself after --lifetime seconds, or as soon as its standard input closes (the
test that started it has gone). Every login and request is appended to --log, one line
each, so that the tests can see what the client sent (a password never: only whether it
matched).
"""

import argparse
import datetime
import json
import decimal
import os
import re
import socket
import struct
import sys
import threading
import time
import uuid

# Packet types
BATCH, RPC, REPLY, ATTENTION, TRANSACTION, LOGIN7, PRELOGIN = 0x01, 0x03, 0x04, 0x06, 0x0E, 0x10, 0x12

# Tokens
T_COLMETADATA, T_ROW, T_ERROR, T_INFO, T_LOGINACK = 0x81, 0xD1, 0xAA, 0xAB, 0xAD
T_ENVCHANGE, T_DONE, T_DONEPROC, T_DONEINPROC, T_RETURNSTATUS = 0xE3, 0xFD, 0xFE, 0xFF, 0x79
DONE_MORE, DONE_ERROR, DONE_INXACT, DONE_COUNT, DONE_ATTN = 0x01, 0x02, 0x04, 0x10, 0x20

# SQL_Latin1_General_CP1_CI_AS: code page 1252.
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])
CODEPAGE = 'cp1252'

# Data types
INTN, BITN, FLTN, MONEYN, DATETIMN, GUIDN = 0x26, 0x68, 0x6D, 0x6E, 0x6F, 0x24
DECIMALN, NUMERICN = 0x6A, 0x6C
BIGVARCHAR, BIGCHAR, NVARCHAR, NCHAR, BIGVARBINARY = 0xA7, 0xAF, 0xE7, 0xEF, 0xA5
TEXT, NTEXT = 0x23, 0x63
DATEN, TIMEN, DATETIME2N = 0x28, 0x29, 0x2A
FIXED = {0x30: 1, 0x32: 1, 0x34: 2, 0x38: 4, 0x7F: 8, 0x3E: 8, 0x3B: 4, 0x3D: 8, 0x3C: 8, 0x3A: 4, 0x7A: 4}

PROCID_NAMES = {10: 'sp_executesql', 11: 'sp_prepare', 12: 'sp_execute', 13: 'sp_prepexec', 15: 'sp_unprepare'}

EXPECTED_USER = 'talvenkel'
DEEP_TEXT = ''.join(chr(0x41 + i % 26) for i in range(1000)) + 'Ñ'


class Dropped(Exception):
    """The stand-in hangs up on the client."""


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, conn_id, text):
        if not self.path:
            return
        with self.lock, open(self.path, 'a', encoding='utf-8') as f:
            f.write('%d %s\n' % (conn_id, text.replace('\n', ' ')))


# ----- encoding of answers -----

def b_varchar(s):
    data = s.encode('utf-16-le')
    return bytes([len(data) // 2]) + data


def us_varchar(s):
    data = s.encode('utf-16-le')
    return struct.pack('<H', len(data) // 2) + data


class Col:
    """One column of an answer: its type and how its values are written."""

    def __init__(self, name, kind, size=0, precision=0, scale=0):
        self.name, self.kind, self.size, self.precision, self.scale = name, kind, size, precision, scale

    def type_info(self):
        k = self.kind
        if k == 'int':
            return bytes([INTN, 4])
        if k == 'bigint':
            return bytes([INTN, 8])
        if k == 'bit':
            return bytes([BITN, 1])
        if k == 'float':
            return bytes([FLTN, 8])
        if k == 'money':
            return bytes([MONEYN, 8])
        if k == 'datetime':
            return bytes([DATETIMN, 8])
        if k == 'guid':
            return bytes([GUIDN, 16])
        if k == 'decimal':
            return bytes([DECIMALN, decimal_length(self.precision), self.precision, self.scale])
        if k == 'varchar':
            return bytes([BIGVARCHAR]) + struct.pack('<H', self.size) + COLLATION
        if k == 'char':
            return bytes([BIGCHAR]) + struct.pack('<H', self.size) + COLLATION
        if k == 'nvarchar':
            return bytes([NVARCHAR]) + struct.pack('<H', self.size * 2) + COLLATION
        if k == 'nvarcharmax':
            return bytes([NVARCHAR]) + struct.pack('<H', 0xFFFF) + COLLATION
        if k == 'text':
            return bytes([TEXT]) + struct.pack('<i', 0x7FFFFFFF) + COLLATION + bytes([1]) + us_varchar('tbText')
        raise ValueError(k)

    def value(self, v):
        k = self.kind
        if k in ('int', 'bigint', 'bit', 'float', 'money', 'datetime', 'guid', 'decimal'):
            if v is None:
                return b'\x00'
            if k == 'int':
                return b'\x04' + struct.pack('<i', v)
            if k == 'bigint':
                return b'\x08' + struct.pack('<q', v)
            if k == 'bit':
                return b'\x01' + bytes([1 if v else 0])
            if k == 'float':
                return b'\x08' + struct.pack('<d', v)
            if k == 'money':
                units = int(decimal.Decimal(v) * 10000)
                return b'\x08' + struct.pack('<iI', units >> 32, units & 0xFFFFFFFF)
            if k == 'datetime':
                days = (v.date() - datetime.date(1900, 1, 1)).days
                seconds = v.hour * 3600 + v.minute * 60 + v.second
                ticks = seconds * 300 + round(v.microsecond / 1000 * 0.3)
                return b'\x08' + struct.pack('<iI', days, ticks)
            if k == 'guid':
                return b'\x10' + uuid.UUID(v).bytes_le
            if k == 'decimal':
                d = decimal.Decimal(v)
                n = int(abs(d) * (10 ** self.scale))
                length = decimal_length(self.precision)
                return bytes([length, 0 if d < 0 else 1]) + n.to_bytes(length - 1, 'little')
        if k in ('varchar', 'char'):
            if v is None:
                return b'\xff\xff'
            data = v.encode(CODEPAGE)
            if k == 'char':
                data = data.ljust(self.size, b' ')
            return struct.pack('<H', len(data)) + data
        if k == 'nvarchar':
            if v is None:
                return b'\xff\xff'
            data = v.encode('utf-16-le')
            return struct.pack('<H', len(data)) + data
        if k == 'nvarcharmax':
            if v is None:
                return b'\xff' * 8
            data = v.encode('utf-16-le')
            out = struct.pack('<Q', len(data))
            # Long values go in several chunks, as a server sends them.
            for i in range(0, len(data), 500):
                chunk = data[i:i + 500]
                out += struct.pack('<I', len(chunk)) + chunk
            return out + struct.pack('<I', 0)
        if k == 'text':
            if v is None:
                return b'\x00'
            data = v.encode(CODEPAGE)
            return bytes([16]) + b'\x01' * 16 + b'\x00' * 8 + struct.pack('<i', len(data)) + data
        raise ValueError(k)


def decimal_length(precision):
    return 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17


class Rows:
    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows


class Count:
    def __init__(self, n):
        self.n = n


class Error:
    def __init__(self, number, message, severity=16, state=1):
        self.number, self.message, self.severity, self.state = number, message, severity, state


class EnvChange:
    def __init__(self, kind, new, old):
        self.kind, self.new, self.old = kind, new, old


class Sleep:
    def __init__(self, seconds):
        self.seconds = seconds


class Drop:
    pass


# ----- decoding of requests -----

class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        out = self.data[self.pos:self.pos + n]
        if len(out) < n:
            raise ValueError('request ends early')
        self.pos += n
        return out

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack('<H', self.take(2))[0]

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]

    def u64(self):
        return struct.unpack('<Q', self.take(8))[0]

    def b_varchar(self):
        return self.take(self.u8() * 2).decode('utf-16-le')

    def at_end(self):
        return self.pos >= len(self.data)


class Param:
    """One parameter of a request: its declared type and its value as Python sees it."""

    def __init__(self, name, kind, value, size=0, precision=0, scale=0):
        self.name, self.kind, self.value = name, kind, value
        self.size, self.precision, self.scale = size, precision, scale

    def column(self, name):
        kind = self.kind
        if kind in ('nvarcharmax', 'varcharmax', 'ntext'):
            kind = 'nvarcharmax'
        elif kind == 'nchar':
            kind = 'nvarchar'
        elif kind == 'datetime2':
            kind = 'datetime'
        return Col(name, kind, max(self.size, 1), self.precision, self.scale)

    def describe(self):
        v = self.value
        if v is None:
            shown = 'NULL'
        elif isinstance(v, str):
            shown = "'%s'" % v
        else:
            shown = str(v)
        return '%s %s=%s' % (self.name or '?', self.kind, shown)


def read_plp(r):
    total = r.u64()
    if total == 0xFFFFFFFFFFFFFFFF:
        return None
    data = b''
    while True:
        n = r.u32()
        if n == 0:
            return data
        data += r.take(n)


def read_type_and_value(r):
    t = r.u8()
    if t in FIXED:
        raw = r.take(FIXED[t])
        if t in (0x30, 0x34, 0x38, 0x7F):
            return 'int' if t != 0x7F else 'bigint', int.from_bytes(raw, 'little', signed=t != 0x30), {}
        if t == 0x32:
            return 'bit', raw[0] != 0, {}
        if t == 0x3E:
            return 'float', struct.unpack('<d', raw)[0], {}
        return 'fixed%02x' % t, raw.hex(), {}
    if t in (INTN, BITN, FLTN, MONEYN, DATETIMN, GUIDN):
        r.u8()   # the type's largest length
        n = r.u8()
        raw = r.take(n)
        if n == 0:
            kind = {INTN: 'int', BITN: 'bit', FLTN: 'float', MONEYN: 'money', DATETIMN: 'datetime', GUIDN: 'guid'}[t]
            return kind, None, {}
        if t == INTN:
            return ('bigint' if n == 8 else 'int'), int.from_bytes(raw, 'little', signed=True), {}
        if t == BITN:
            return 'bit', raw[0] != 0, {}
        if t == FLTN:
            return 'float', struct.unpack('<d' if n == 8 else '<f', raw)[0], {}
        if t == MONEYN:
            hi, lo = struct.unpack('<iI', raw) if n == 8 else (0, struct.unpack('<i', raw)[0])
            return 'money', decimal.Decimal((hi << 32) + lo) / 10000, {}
        if t == DATETIMN:
            days, ticks = struct.unpack('<iI', raw)
            base = datetime.datetime(1900, 1, 1) + datetime.timedelta(days=days)
            return 'datetime', base + datetime.timedelta(milliseconds=round(ticks * 10 / 3)), {}
        return 'guid', str(uuid.UUID(bytes_le=raw)).upper(), {}
    if t in (DECIMALN, NUMERICN):
        r.u8()
        precision, scale = r.u8(), r.u8()
        n = r.u8()
        if n == 0:
            return 'decimal', None, {'precision': precision, 'scale': scale}
        raw = r.take(n)
        value = decimal.Decimal(int.from_bytes(raw[1:], 'little')).scaleb(-scale)
        return 'decimal', value if raw[0] == 1 else -value, {'precision': precision, 'scale': scale}
    if t in (BIGVARCHAR, BIGCHAR, NVARCHAR, NCHAR, BIGVARBINARY):
        size = r.u16()
        if t != BIGVARBINARY:
            r.take(5)   # collation
        wide = t in (NVARCHAR, NCHAR)
        if size == 0xFFFF:
            raw = read_plp(r)
            kind = {NVARCHAR: 'nvarcharmax', BIGVARCHAR: 'varcharmax', BIGVARBINARY: 'varbinarymax'}[t]
        else:
            n = r.u16()
            raw = None if n == 0xFFFF else r.take(n)
            kind = {BIGVARCHAR: 'varchar', BIGCHAR: 'char', NVARCHAR: 'nvarchar', NCHAR: 'nchar',
                    BIGVARBINARY: 'varbinary'}[t]
        if raw is None:
            value = None
        elif t == BIGVARBINARY:
            value = raw.hex()
        else:
            value = raw.decode('utf-16-le' if wide else CODEPAGE)
        return kind, value, {'size': (size // 2 if wide else size) if size != 0xFFFF else 0}
    if t in (TEXT, NTEXT):
        r.u32()
        r.take(5)
        n = r.u32()
        raw = None if n == 0xFFFFFFFF else r.take(n)
        value = None if raw is None else raw.decode('utf-16-le' if t == NTEXT else CODEPAGE)
        return ('ntext' if t == NTEXT else 'text'), value, {}
    if t == DATEN:
        n = r.u8()
        if n == 0:
            return 'date', None, {}
        days = int.from_bytes(r.take(3), 'little')
        return 'date', datetime.datetime(1, 1, 1) + datetime.timedelta(days=days), {}
    if t in (TIMEN, DATETIME2N):
        scale = r.u8()
        n = r.u8()
        if n == 0:
            return ('time' if t == TIMEN else 'datetime2'), None, {}
        raw = r.take(n)
        tlen = n - (3 if t == DATETIME2N else 0)
        units = int.from_bytes(raw[:tlen], 'little')
        seconds = units / (10 ** scale)
        if t == TIMEN:
            return 'time', seconds, {}
        days = int.from_bytes(raw[tlen:], 'little')
        return 'datetime2', datetime.datetime(1, 1, 1) + datetime.timedelta(days=days, seconds=seconds), {}
    raise ValueError('type 0x%02x not understood' % t)


def read_params(r):
    params = []
    while not r.at_end():
        if r.data[r.pos] in (0x80, 0xFF):   # batch separators
            r.pos += 1
            continue
        name = r.b_varchar()
        r.u8()   # status flags
        kind, value, extra = read_type_and_value(r)
        params.append(Param(name, kind, value, **extra))
    return params


def skip_all_headers(r):
    total = struct.unpack('<I', r.data[r.pos:r.pos + 4])[0]
    r.pos += total


# ----- the state a test can see and change -----

class Unit:
    """What all connections share: counters, a scratch table, and the modes a test sets."""

    def __init__(self):
        self.lock = threading.RLock()
        self.reset()

    def reset(self):
        with self.lock:
            self.counters = {}
            self.scratch = []
            self.nocount = False
            self.trigger_rows = 0
            self.canned = {}
            self.mute_logins = 0


# ----- one client -----

class Session(threading.Thread):
    def __init__(self, sock, conn_id, unit, log, password):
        super().__init__(daemon=True)
        self.sock, self.conn_id, self.unit, self.log, self.password = sock, conn_id, unit, log, password
        self.database = 'master'
        self.transaction = None
        self.pending = []
        self.implicit = False
        self.pending_attention = False
        self.nocount = False
        self.handles = []

    # framing
    def recv_exact(self, n):
        data = b''
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError('client gone')
            data += chunk
        return data

    def recv_message(self):
        data = b''
        while True:
            header = self.recv_exact(8)
            kind, status, length = header[0], header[1], struct.unpack('>H', header[2:4])[0]
            data += self.recv_exact(length - 8)
            if status & 0x01:
                return kind, data

    def send_message(self, payload, kind=REPLY):
        size = 4096 - 8
        chunks = [payload[i:i + size] for i in range(0, len(payload), size)] or [b'']
        out = b''
        for i, chunk in enumerate(chunks):
            last = i == len(chunks) - 1
            out += struct.pack('>BBHHBB', kind, 0x01 if last else 0x00, len(chunk) + 8, 0x34, (i + 1) % 256, 0) + chunk
        self.sock.sendall(out)

    def run(self):
        try:
            self.serve()
        except (ConnectionError, OSError, Dropped):
            pass
        except Exception as e:   # a fault of the stand-in shows in the log, not as a hang
            self.log.write(self.conn_id, 'stand-in fault: %r' % e)
        finally:
            try:
                self.sock.close()
            except OSError:
                pass

    def serve(self):
        kind, data = self.recv_message()
        if kind != PRELOGIN:
            return
        with self.unit.lock:
            mute = self.unit.mute_logins > 0
            if mute:
                self.unit.mute_logins -= 1
        if mute:
            self.log.write(self.conn_id, 'login not answered')
            while self.sock.recv(4096):   # a server that hangs: wait until the client gives up
                pass
            return
        self.send_message(self.prelogin_answer())
        kind, data = self.recv_message()
        if kind != LOGIN7:
            return
        if not self.login(data):
            return
        while True:
            kind, data = self.recv_message()
            if kind == ATTENTION:
                # Nothing runs: acknowledge at once.
                self.send_message(self.done(T_DONE, DONE_ATTN, 0))
                continue
            if kind == BATCH:
                r = Reader(data)
                skip_all_headers(r)
                text = r.data[r.pos:].decode('utf-16-le')
                self.log.write(self.conn_id, 'batch ' + text)
                self.answer_request(self.answer(text, [], batch=True), T_DONE)
            elif kind == RPC:
                self.rpc(data)
            elif kind == TRANSACTION:
                self.transaction_request(data)
            else:
                self.log.write(self.conn_id, 'packet type %d not understood' % kind)
                return

    def prelogin_answer(self):
        options = [(0x00, bytes([16, 0, 0x10, 0x00, 0, 0])), (0x01, bytes([0x02])), (0x02, b'\x00'),
                   (0x03, b''), (0x04, b'\x00')]
        head_len = len(options) * 5 + 1
        head, body = b'', b''
        for token, value in options:
            head += struct.pack('>BHH', token, head_len + len(body), len(value))
            body += value
        return head + b'\xff' + body

    def login(self, data):
        def field(offset_pos):
            off, count = struct.unpack('<HH', data[offset_pos:offset_pos + 4])
            return data[off:off + count * 2]

        def text(offset_pos):
            return field(offset_pos).decode('utf-16-le')

        tds_version = struct.unpack('<I', data[4:8])[0]
        packet_size = struct.unpack('<I', data[8:12])[0]
        user, app, host = text(40), text(48), text(36)
        server, library, language, database = text(52), text(60), text(64), text(68)
        # The password is sent with its nibbles swapped and each byte xor 0xA5.
        raw = bytes((((b ^ 0xA5) << 4) & 0xF0) | (((b ^ 0xA5) >> 4) & 0x0F) for b in field(44))
        password = raw.decode('utf-16-le')
        good = user == EXPECTED_USER and password in self.password.split('\n')
        self.log.write(self.conn_id, 'login tds=%08x packet=%d user=%s app=%s host=%s server=%s library=%s '
                                     'language=%s database=%s password_ok=%d'
                       % (tds_version, packet_size, user, app, host, server, library, language, database, good))
        out = b''
        if not good:
            out += self.message(T_ERROR, Error(18456, "Login failed for user '%s'." % user, 14, 1))
            out += self.done(T_DONE, DONE_ERROR, 0)
            self.send_message(out)
            return False
        if database:
            self.database = database
        out += self.envchange(1, b_varchar(self.database), b_varchar('master'))
        out += self.envchange(7, bytes([5]) + COLLATION, b'\x00')
        out += self.envchange(2, b_varchar(language or 'us_english'), b_varchar(''))
        out += self.envchange(4, b_varchar('4096'), b_varchar(str(packet_size)))
        body = bytes([1]) + bytes([0x74, 0x00, 0x00, 0x04]) + b_varchar('Stand-in SQL Server') + bytes([16, 0, 0, 0])
        out += bytes([T_LOGINACK]) + struct.pack('<H', len(body)) + body
        out += self.done(T_DONE, 0, 0)
        self.send_message(out)
        return True

    # token writers
    def envchange(self, kind, new, old):
        body = bytes([kind]) + new + old
        return bytes([T_ENVCHANGE]) + struct.pack('<H', len(body)) + body

    def message(self, token, err):
        body = struct.pack('<iBB', err.number, err.state, err.severity) + us_varchar(err.message)
        body += b_varchar('STANDIN') + b_varchar('') + struct.pack('<i', 1)
        return bytes([token]) + struct.pack('<H', len(body)) + body

    def done(self, token, status, count):
        if self.transaction is not None:
            status |= DONE_INXACT
        return bytes([token]) + struct.pack('<HHQ', status, 0xC1, count)

    def transaction_change(self, kind):
        if kind == 8:
            self.transaction = os.urandom(8)
            return self.envchange(8, bytes([8]) + self.transaction, b'\x00')
        old, self.transaction = self.transaction or b'\x00' * 8, None
        return self.envchange(kind, b'\x00', bytes([8]) + old)

    # requests
    def rpc(self, data):
        r = Reader(data)
        skip_all_headers(r)
        n = r.u16()
        name = PROCID_NAMES.get(r.u16(), 'procid') if n == 0xFFFF else r.take(n * 2).decode('utf-16-le')
        r.u16()   # option flags
        params = read_params(r)
        prepared = None
        if name in ('sp_executesql', 'sp_prepexec', 'sp_execute'):
            if name == 'sp_executesql':
                text, values = (params[0].value if params else ''), params[2:]
            elif name == 'sp_prepexec':
                text, values = params[2].value, params[3:]
                self.handles.append(text)
                prepared = len(self.handles)
            else:
                text, values = self.handles[params[0].value - 1], params[1:]
            self.log.write(self.conn_id, 'sql %s | %s' % (text, ', '.join(p.describe() for p in values)))
            script = self.answer(text, values, batch=False)
            if prepared is not None:
                script = [('handle', prepared)] + script
        elif name == 'sp_unprepare':
            script = []
        else:
            self.log.write(self.conn_id, 'call %s | %s' % (name, ', '.join(p.describe() for p in params)))
            script = self.call(name, params)
        self.answer_request(script + [('status', 0)], T_DONEPROC)

    def transaction_request(self, data):
        r = Reader(data)
        skip_all_headers(r)
        request = r.u16()
        names = {5: 'begin', 7: 'commit', 8: 'rollback'}
        self.log.write(self.conn_id, 'transaction ' + names.get(request, str(request)))
        out = b''
        if request == 5:
            out += self.transaction_change(8)
        elif request == 7:
            self.commit()
            out += self.transaction_change(9)
        elif request == 8:
            self.rollback()
            out += self.transaction_change(10)
        out += self.done(T_DONE, 0, 0)
        self.send_message(out)

    def commit(self):
        with self.unit.lock:
            self.unit.scratch.extend(self.pending)
        self.pending = []

    def rollback(self):
        self.pending = []

    def answer_request(self, script, final_token):
        """Writes a request's answer: its row sets, counts and errors, then the closing done."""
        out = b''
        error = False
        inner = T_DONEINPROC if final_token == T_DONEPROC else T_DONE
        status_value = None
        handle = None
        for item in script:
            if isinstance(item, Rows):
                out += bytes([T_COLMETADATA]) + struct.pack('<H', len(item.cols))
                for c in item.cols:
                    out += struct.pack('<IH', 0, 0x0001 | 0x0008) + c.type_info() + b_varchar(c.name)
                for row in item.rows:
                    out += bytes([T_ROW]) + b''.join(c.value(v) for c, v in zip(item.cols, row))
                out += self.done(inner, DONE_MORE | DONE_COUNT, len(item.rows))
            elif isinstance(item, Count):
                counted = not (self.nocount or self.unit.nocount)
                out += self.done(inner, DONE_MORE | (DONE_COUNT if counted else 0), item.n if counted else 0)
            elif isinstance(item, Error):
                out += self.message(T_ERROR if item.severity > 10 else T_INFO, item)
                if item.severity > 10:
                    error = True
                    if item.number == 1205 and self.transaction is not None:
                        # The deadlock victim's transaction is gone.
                        self.rollback()
                        out += self.transaction_change(10)
                    out += self.done(inner, DONE_MORE | DONE_ERROR, 0)
            elif isinstance(item, EnvChange):
                out += self.envchange(item.kind, item.new, item.old)
            elif isinstance(item, Sleep):
                if self.sleep(item.seconds):
                    self.send_message(self.done(T_DONE, DONE_ATTN, 0))
                    return
            elif isinstance(item, Drop):
                raise Dropped()
            elif isinstance(item, tuple) and item[0] == 'status':
                status_value = item[1]
            elif isinstance(item, tuple) and item[0] == 'handle':
                handle = item[1]
        if status_value is not None:
            out += bytes([T_RETURNSTATUS]) + struct.pack('<i', status_value)
        if handle is not None:
            # The prepared statement's handle, returned in its output parameter.
            out += bytes([0xAC]) + struct.pack('<H', 0) + b_varchar('@handle') + bytes([0x01])
            out += struct.pack('<IH', 0, 0) + bytes([INTN, 4, 4]) + struct.pack('<i', handle)
        out += self.done(final_token, DONE_ERROR if error else 0, 0)
        self.send_message(out)

    def sleep(self, seconds):
        """Waits, as a slow statement would; True when the client cancelled meanwhile."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.sock.settimeout(max(0.01, min(0.1, deadline - time.monotonic())))
            try:
                header = self.sock.recv(8, socket.MSG_PEEK)
            except socket.timeout:
                continue
            finally:
                self.sock.settimeout(None)
            if not header:
                raise ConnectionError('client gone')
            if len(header) >= 8:
                kind, data = self.recv_message()
                if kind == ATTENTION:
                    self.log.write(self.conn_id, 'attention')
                    return True
        return False

    # what the stand-in knows
    def call(self, name, params):
        short = name.split('.')[-1].lower()
        values = [p.value for p in params]
        with self.unit.lock:
            canned = self.unit.canned.get(short)
        if canned is not None:
            return self.canned_answer(canned)
        if short == 'sprows':
            n = int(values[0]) if values else 2
            return [Count(1), Rows([Col('Code', 'varchar', 10), Col('Name', 'nvarchar', 40)],
                                   [['R%d' % i, 'Row %d' % i] for i in range(n)])]
        if short == 'sprowsthenerror':
            return [Rows([Col('Code', 'varchar', 10)], [['A'], ['B']]),
                    Error(50000, 'The slip is already posted.', 16, 1)]
        if short == 'sperror':
            number = int(values[0])
            if number == 1222:
                return [Error(1222, 'Lock request time out period exceeded.', 16, 56),
                        Error(3621, 'The statement has been terminated.', 0, 0)]
            if number == 1205:
                return [Error(1205, 'Transaction (Process ID 52) was deadlocked on lock resources with another '
                                    'process and has been chosen as the deadlock victim. Rerun the transaction.',
                              13, 51)]
            return [Error(number, 'Error %d raised by the stand-in.' % number, 16, 1)]
        if short == 'spdelay':
            return [Sleep(float(values[0])), Rows([Col('Done', 'int')], [[1]])]
        if short == 'spdrop':
            return [Drop()]
        if short == 'specho':
            return [Rows([p.column(p.name.lstrip('@') or 'c%d' % i) for i, p in enumerate(params)], [values])]
        return [Error(2812, "Could not find stored procedure '%s'." % name, 16, 62)]

    def answer(self, text, params, batch):
        s = ' '.join(text.split())
        low = s.lower()
        values = [p.value for p in params]
        unit = self.unit

        with unit.lock:
            canned = unit.canned.get(low)
        if canned is not None:
            return self.canned_answer(canned)

        if low.startswith('standin '):
            words = s.split()[1:]
            with unit.lock:
                if words[0] == 'reset':
                    unit.reset()
                elif words[0] == 'nocount':
                    unit.nocount = words[1] == 'on'
                elif words[0] == 'trigger':
                    unit.trigger_rows = int(words[1])
                elif words[0] == 'counter':
                    unit.counters[(words[1].lower(), words[2].lower())] = words[3]
                elif words[0] == 'mute':
                    unit.mute_logins = int(words[1])   # the next logins get no answer
                elif words[0] == 'drop':
                    return [Drop()]
                elif words[0] == 'canned':
                    # An answer given by the test: {"columns": [...], "rows": [[...]]} for a
                    # procedure, or with "statement": its text for a statement. No
                    # columns: the call changed one row and returns none.
                    answer = json.loads(values[0])
                    key = answer.get('statement')
                    key = ' '.join(key.lower().split()) if key else words[1].split('.')[-1].lower()
                    unit.canned[key] = answer
            return [Count(0)]

        if low.startswith('set '):
            if 'nocount on' in low:
                self.nocount = True
            if 'nocount off' in low:
                self.nocount = False
            if 'implicit_transactions on' in low:
                self.implicit = True
            if 'implicit_transactions off' in low:
                self.implicit = False
            return []

        m = re.fullmatch(r'use \[?(\w+)\]?', low)
        if m:
            if not batch:
                return []   # a prepared USE lasts only for its own batch
            old, self.database = self.database, s.split()[1].strip('[]')
            return [EnvChange(1, b_varchar(self.database), b_varchar(old))]

        if low in ('select db_name()', 'select db_name() as db'):
            return [Rows([Col('db', 'nvarchar', 128)], [[self.database]])]

        if low.startswith('if @@trancount > 0 commit') or low in ('commit', 'commit transaction'):
            self.commit()
            return [EnvChange(9, b'\x00', bytes([8]) + (self.transaction or b'\x00' * 8))] if self.reset_tx() else []
        if low.startswith('if @@trancount > 0 rollback') or low in ('rollback', 'rollback transaction'):
            self.rollback()
            return [EnvChange(10, b'\x00', bytes([8]) + (self.transaction or b'\x00' * 8))] if self.reset_tx() else []
        if low in ('begin transaction', 'begin tran'):
            self.transaction = os.urandom(8)
            return [EnvChange(8, bytes([8]) + self.transaction, b'\x00')]

        # Parameters echoed back in their own types.
        if re.fullmatch(r'select @p\d+( as \w+)?( *, *@p\d+( as \w+)?)*', low):
            names = re.findall(r'@p\d+(?: as (\w+))?', low)
            cols = [p.column(names[i] or 'c%d' % i) for i, p in enumerate(params)]
            return [Rows(cols, [values])]

        if low == 'select * from standin_types':
            cols = [Col('amount', 'money'), Col('rate', 'decimal', precision=10, scale=2),
                    Col('negative', 'decimal', precision=10, scale=2),
                    Col('stamp', 'datetime'), Col('flag', 'bit'), Col('id', 'guid'), Col('code', 'char', 10),
                    Col('name', 'varchar', 40), Col('wide', 'nvarchar', 40), Col('remarks', 'nvarcharmax'),
                    Col('notes', 'text'), Col('qty', 'int'), Col('ratio', 'float')]
            return [Rows(cols, [
                [decimal.Decimal('1234.5'), decimal.Decimal('0.5'), decimal.Decimal('-0.25'),
                 datetime.datetime(2026, 12, 18, 14, 5, 9, 500000), True, '6F9619FF-8B86-D011-B42D-00C04FC964FF',
                 'HC', 'PEÑA', 'PEÑA', DEEP_TEXT, DEEP_TEXT, 12, 0.25],
                [None] * len(cols)])]

        if low == "select name from standin_names where name = @p1":
            return [Rows([Col('name', 'varchar', 40)], [[v] for v in values if v == 'PEÑA'])]

        # The scratch table: inserts kept until commit when a transaction is open.
        if low == 'insert into tbscratch(id) values (@p1)':
            if self.transaction is not None or self.implicit:
                if self.transaction is None:
                    self.transaction = os.urandom(8)
                self.pending.append(values[0])
            else:
                with unit.lock:
                    unit.scratch.append(values[0])
            return [Count(1)]
        if low == 'select count(*) from tbscratch':
            with unit.lock:
                n = len(unit.scratch) + len(self.pending)
            return [Rows([Col('', 'int')], [[n]])]

        # One-row counters, as a document counter table holds them.
        m = re.fullmatch(r'select (\w+) from ([\w.]+)', low)
        if m and (m.group(2), m.group(1)) in unit.counters:
            with unit.lock:
                value = unit.counters[(m.group(2), m.group(1))]
            return [Rows([Col(m.group(1), 'char', 10)], [[value]])]
        m = re.fullmatch(r'update ([\w.]+) set (\w+) = @p1 where \2 = @p2( ?; ?select @@rowcount)?', low)
        if m and (m.group(1), m.group(2)) in unit.counters:
            key = (m.group(1), m.group(2))
            with unit.lock:
                changed = 1 if unit.counters[key].strip() == str(values[1]).strip() else 0
                if changed:
                    unit.counters[key] = str(values[0])
                trigger = unit.trigger_rows
            # A trigger without NOCOUNT sends its own count first, inside the update.
            out = [Count(trigger)] if trigger else []
            out.append(Count(changed))
            if m.group(3):
                out.append(Rows([Col('', 'int')], [[changed]]))
            return out

        return [Error(50000, 'The stand-in does not know the statement "%s".' % s, 16, 1)]

    def canned_answer(self, canned):
        if not canned['columns']:
            return [Count(1)]
        return [Rows([Col(c, 'nvarchar', 255) for c in canned['columns']], canned['rows'])]

    def reset_tx(self):
        had = self.transaction is not None
        if had:
            self.transaction = None
        return had


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--log', default='')
    parser.add_argument('--lifetime', type=float, default=300)
    parser.add_argument('--password', default=os.environ.get('STANDIN_PASSWORD', ''))
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(('127.0.0.1', 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)

    def stop_when_parent_goes():
        try:
            while sys.stdin.read(1):
                pass
        except (OSError, ValueError):
            pass
        os._exit(0)

    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()

    unit, log = Unit(), Log(args.log)
    conn_id = 0
    while True:
        sock, _ = listener.accept()
        # As a server does: small answers go out at once, not after the client's delayed ack.
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn_id += 1
        Session(sock, conn_id, unit, log, args.password).start()


if __name__ == '__main__':
    main()
