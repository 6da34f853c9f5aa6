// The include-direction check's fixture: a header that demo/low/low.h includes.
#pragma once
