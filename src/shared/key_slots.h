#pragma once
/* The sixteen command slots in the order of KeyHandlerTable, each as X(handler, key). The handler
   declarations, the native build's table and the DOS image's table in platform/dos/image_record.S
   are all made from this one list, so a slot cannot move in one of them alone. Only preprocessor
   lines and comments the assembler's preprocessor reads alike may stand here. */

/* clang-format off */
#define LECTERN_KEY_SLOTS(X)                       \
    X(jumpToBookmark, F1 to F10)     /* slot 0 */  \
    X(scrollLeft, Left)              /* 1 */       \
    X(scrollRight, Right)            /* 2 */       \
    X(goToTop, Home)                 /* 3 */       \
    X(goToEnd, End)                  /* 4 */       \
    X(quitViewerKey, Esc)            /* 5 */       \
    X(pageUp, PgUp)                  /* 6 */       \
    X(pageDown, PgDn)                /* 7 */       \
    X(moveDown, Down)                /* 8 */       \
    X(moveUp, Up)                    /* 9 */       \
    X(writeDocument, T)              /* 10 */      \
    X(findText, F)                   /* 11 */      \
    X(findNext, C)                   /* 12 */      \
    X(goToLine, N)                   /* 13 */      \
    X(autoScrollForward, Ctrl+S)     /* 14 */      \
    X(autoScrollBackward, U)         /* 15 */
/* clang-format on */
