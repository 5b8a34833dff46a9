"""One class per result code of qorpxitrm.h, written by tools/generate_codes.py:
catch a refusal by its name (except qorpxitrm.LineDriven)."""

from typing import Final

from .errors import TriggerError, TriggerWarning

__all__ = [
    'Unsupported',
    'InvalidParameter',
    'LineNotReserved',
    'LineAlreadyReserved',
    'LineDriven',
    'LineReservedByOther',
    'SessionLost',
    'Unexpected',
    'MemoryPrepare',
    'NotInitialized',
    'JsonType',
    'QorPxiTrmInvalidParameter',
    'JsonItemNotFound',
    'OSFault',
    'ThreadStarted',
    'PciBrdBufferTooSmall',
    'PciBrdEntryPointMissing',
    'RouterEntryPointMissing',
    'IniDocumentNotCreated',
    'IniPathEmpty',
    'IniLoadFailed',
    'IniNoDocument',
    'IniReadOnly',
    'IniWriteFailed',
    'IniNotDecimal',
    'IniSectionNotFound',
    'IniKeyNotFound',
    'IniNoNumber',
    'TextNoTranslation',
    'FsPatternEmpty',
    'FsSearchFailed',
    'Internal',
    'DbNotAdmitted',
    'DbDescriptionNotFound',
    'FsNoMatch',
]


class Unsupported(TriggerError):
    '-2 kPXISA_ErrorUnsupported: the chassis or request is not supported.'

    CODE = -2


class InvalidParameter(TriggerError):
    '-3 kPXISA_ErrorInvalidParameter: an argument is null, empty, out of range or unknown.'

    CODE = -3


class LineNotReserved(TriggerError):
    '-4 kPXISA_ErrorLineNotReserved: the line is not reserved by this client.'

    CODE = -4


class LineAlreadyReserved(TriggerError):
    '-5 kPXISA_ErrorLineAlreadyReserved: the line is already reserved by this client.'

    CODE = -5


class LineDriven(TriggerError):
    '-6 kPXISA_ErrorLineDriven: the line is driven by a route.'

    CODE = -6


class LineReservedByOther(TriggerError):
    '-7 kPXISA_ErrorLineReservedByOther: the line is reserved by another client.'

    CODE = -7


class SessionLost(TriggerError):
    '-8 kPXISA_ErrorSessionLost: the chassis session was lost.'

    CODE = -8


class Unexpected(TriggerError):
    '-52000 kQorPxiTrm_ErrorUnexpected: out of memory or unexpected failure.'

    CODE = -52000


class MemoryPrepare(TriggerError):
    '-52001 kQorPxiTrm_ErrorMemoryPrepare: new memory could not be prepared.'

    CODE = -52001


class NotInitialized(TriggerError):
    '-52003 kQorPxiTrm_ErrorNotInitialized: service not initialised, or chassis busy.'

    CODE = -52003


class JsonType(TriggerError):
    '-52004 kQorPxiTrm_ErrorJsonType: stored settings: wrong JSON type.'

    CODE = -52004


class QorPxiTrmInvalidParameter(TriggerError):
    '-52005 kQorPxiTrm_ErrorInvalidParameter: invalid JSON, or a library could not be loaded.'

    CODE = -52005


class JsonItemNotFound(TriggerError):
    '-52006 kQorPxiTrm_ErrorJsonItemNotFound: stored settings: JSON member not found.'

    CODE = -52006


class OSFault(TriggerError):
    '-52008 kQorPxiTrm_ErrorOSFault: operating-system failure (file or thread).'

    CODE = -52008


class ThreadStarted(TriggerError):
    '-52016 kQorPxiTrm_ErrorThreadStarted: a thread was already started.'

    CODE = -52016


class PciBrdBufferTooSmall(TriggerError):
    '-313002 kQorPciBrd_ErrorBufferTooSmall: PCI bridge library: buffer absent or too small.'

    CODE = -313002


class PciBrdEntryPointMissing(TriggerError):
    '-313008 kQorPciBrd_ErrorEntryPointMissing: PCI bridge library: entry point missing.'

    CODE = -313008


class RouterEntryPointMissing(TriggerError):
    '-313069 kQorPxiTrm_ErrorRouterEntryPointMissing: trigger router driver not loaded, or entry point missing.'

    CODE = -313069


class IniDocumentNotCreated(TriggerError):
    '-313314 kQorIni_ErrorDocumentNotCreated: INI file: document not created.'

    CODE = -313314


class IniPathEmpty(TriggerError):
    '-313315 kQorIni_ErrorPathEmpty: INI file: path null or empty.'

    CODE = -313315


class IniLoadFailed(TriggerError):
    '-313316 kQorIni_ErrorLoadFailed: INI file: loading failed.'

    CODE = -313316


class IniNoDocument(TriggerError):
    '-313317 kQorIni_ErrorNoDocument: INI file: no document open.'

    CODE = -313317


class IniReadOnly(TriggerError):
    '-313318 kQorIni_ErrorReadOnly: INI file: opened read-only.'

    CODE = -313318


class IniWriteFailed(TriggerError):
    '-313319 kQorIni_ErrorWriteFailed: INI file: write failed.'

    CODE = -313319


class IniNotDecimal(TriggerError):
    '-313320 kQorIni_ErrorNotDecimal: INI file: not a decimal number.'

    CODE = -313320


class IniSectionNotFound(TriggerError):
    '-313321 kQorIni_ErrorSectionNotFound: INI file: section not found.'

    CODE = -313321


class IniKeyNotFound(TriggerError):
    '-313322 kQorIni_ErrorKeyNotFound: INI file: section or key not found.'

    CODE = -313322


class IniNoNumber(TriggerError):
    '-313323 kQorIni_ErrorNoNumber: INI file: no number.'

    CODE = -313323


class TextNoTranslation(TriggerError):
    '-313325 kQorText_ErrorNoTranslation: text without valid translation, or bad slot path.'

    CODE = -313325


class FsPatternEmpty(TriggerError):
    '-313326 kQorFs_ErrorPatternEmpty: file search: pattern empty.'

    CODE = -313326


class FsSearchFailed(TriggerError):
    '-313327 kQorFs_ErrorSearchFailed: file search failed.'

    CODE = -313327


class Internal(TriggerError):
    '-313328 kQorPxiTrm_ErrorInternal: conversion failure, or no device database.'

    CODE = -313328


class DbNotAdmitted(TriggerError):
    '-313330 kQorDb_ErrorNotAdmitted: description file not admitted.'

    CODE = -313330


class DbDescriptionNotFound(TriggerError):
    '-313331 kQorDb_ErrorDescriptionNotFound: no chassis description found.'

    CODE = -313331


class FsNoMatch(TriggerWarning):
    '313300 kQorFs_WarningNoMatch: file search: no file matched (warning).'

    CODE = 313300


# Every class above, by its code.
BY_CODE: Final[dict[int, type[TriggerError] | type[TriggerWarning]]] = {
    -2: Unsupported,
    -3: InvalidParameter,
    -4: LineNotReserved,
    -5: LineAlreadyReserved,
    -6: LineDriven,
    -7: LineReservedByOther,
    -8: SessionLost,
    -52000: Unexpected,
    -52001: MemoryPrepare,
    -52003: NotInitialized,
    -52004: JsonType,
    -52005: QorPxiTrmInvalidParameter,
    -52006: JsonItemNotFound,
    -52008: OSFault,
    -52016: ThreadStarted,
    -313002: PciBrdBufferTooSmall,
    -313008: PciBrdEntryPointMissing,
    -313069: RouterEntryPointMissing,
    -313314: IniDocumentNotCreated,
    -313315: IniPathEmpty,
    -313316: IniLoadFailed,
    -313317: IniNoDocument,
    -313318: IniReadOnly,
    -313319: IniWriteFailed,
    -313320: IniNotDecimal,
    -313321: IniSectionNotFound,
    -313322: IniKeyNotFound,
    -313323: IniNoNumber,
    -313325: TextNoTranslation,
    -313326: FsPatternEmpty,
    -313327: FsSearchFailed,
    -313328: Internal,
    -313330: DbNotAdmitted,
    -313331: DbDescriptionNotFound,
    313300: FsNoMatch,
}
