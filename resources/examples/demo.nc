(Sparvel demo: a rounded square)
(and a circle, 1 mm deep in a)
(stock whose top is at Z-100.)
(Inside the example machine:)
(X and Y 0 to 500, Z -150 to 0.)
G21 G90 G17 G54
G0 Z-95
G0 X30 Y20
M3 S8000
G1 Z-101 F300
G1 X60 F800
G3 X70 Y30 I0 J10
G1 Y60
G3 X60 Y70 I-10 J0
G1 X30
G3 X20 Y60 I0 J-10
G1 Y30
G3 X30 Y20 I10 J0
G0 Z-95
G0 X45 Y35
G1 Z-101 F300
G2 X45 Y35 I0 J10 F800
G0 Z-95
M5
G0 X10 Y10
M30
