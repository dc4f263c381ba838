' Creates a score, adds a rising phrase and prints what the score holds.
Set score = CreateObject("PALVERO.CSOUND")
score.NoteCount = 0
score.NoteAdd 1, 0, 0.5, 8, 70, -0.5
score.NoteAdd 1, 0.5, 0.5, 8.25, 72, 0
score.NoteAdd 1, 1, 1, 8.5833333, 74, 0.5
score.Functions = "f 1 0 4096 10 1"
score.InstrumentAdd "Sine", "a1 oscili ampdb(p5), cpsoct(p4), 1" & vbCrLf & "outs a1, a1", 0
score.Arrangement(0) = "Sine"
Echo score.CaptionGet
Echo "Instruments:", score.InstrumentCount, "first:", score.Arrangement(0)
Set score = Nothing
