; SUMME: adds the numbers 1 to 100 and prints the sum in decimal, with the board's small
; DOS subset (INT 21h functions 09h and 02h). Run on the board: G 0100
        org     100h

start:  xor     ax, ax
        mov     cx, 100
sum:    add     ax, cx          ; 100 + 99 + ... + 1
        loop    sum
        push    ax
        mov     dx, title
        mov     ah, 09h         ; print the text at DS:DX up to the "$"
        int     21h
        pop     ax
        call    decimal
        mov     dx, crlf
        mov     ah, 09h
        int     21h
        ret                     ; a near RET from the start also returns to the monitor

; Prints AX as an unsigned decimal number.
decimal:
        mov     bx, 10
        xor     cx, cx
divide: xor     dx, dx
        div     bx              ; DX = the lowest digit
        push    dx
        inc     cx
        or      ax, ax
        jnz     divide
digit:  pop     dx
        add     dl, '0'
        mov     ah, 02h         ; print the character in DL
        int     21h
        loop    digit
        ret

title:  db      "SUMME DER ZAHLEN 1 BIS 100 = $"
crlf:   db      13, 10, "$"
