sr = 44100
kr = 4410
ksmps = 10
nchnls = 2
instr 1
; Sine
a1 oscili ampdb(p5), cpsoct(p4), 1
outs a1 * (1 - p6) / 2, a1 * (1 + p6) / 2
endin
instr 2
; Pluck
a1 pluck ampdb(p5), cpsoct(p4), cpsoct(p4), 0, 1
outs a1, a1
endin
