; HALLO: prints a greeting on the serial line and returns to the monitor.
; Assemble: nasm -f bin hallo.asm -o hallo.bin   (or -f ith -o hallo.hex for LOAD)
; Run on the board: G 0100
        org     100h

start:  mov     si, text
        mov     ah, 0Eh         ; board service: send AL on the serial line
next:   lodsb
        or      al, al          ; the text ends with a zero byte
        jz      done
        int     10h
        jmp     next
done:   int     20h             ; back to the monitor

text:   db      "HALLO VON DER VEK-CPU 8088!", 13, 10
        db      "DEIN ERSTES PROGRAMM LAEUFT.", 13, 10, 0
