; ECHO: sends back every character typed, letters in upper case, until a "." is typed.
; Enter is answered with a new line. Run on the board: G 0100 (ESC stops it as well).
        org     100h

start:  mov     ah, 00h         ; board service: wait for a byte from the line, in AL
        int     16h
        cmp     al, '.'
        je      done
        cmp     al, 13
        je      newline
        cmp     al, 'a'
        jb      send
        cmp     al, 'z'
        ja      send
        sub     al, 'a' - 'A'   ; a lower-case letter becomes upper case
send:   mov     ah, 0Eh         ; board service: send AL on the serial line
        int     10h
        jmp     start
newline:
        mov     ax, 0E0Dh
        int     10h
        mov     al, 10
        int     10h
        jmp     start
done:   mov     ax, 4C00h       ; the DOS way back also works on the board
        int     21h
