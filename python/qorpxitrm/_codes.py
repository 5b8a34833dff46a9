"""Result codes and named constants of qorpxitrm.h, written by tools/generate_codes.py."""

from typing import Final

# (constant name, value, meaning), in the header's order.
CODES: Final[tuple[tuple[str, int, str], ...]] = (
    ('kQorPxiTrm_Success', 0, 'success'),
    ('kPXISA_ErrorUnsupported', -2, 'the chassis or request is not supported'),
    ('kPXISA_ErrorInvalidParameter', -3, 'an argument is null, empty, out of range or unknown'),
    ('kPXISA_ErrorLineNotReserved', -4, 'the line is not reserved by this client'),
    ('kPXISA_ErrorLineAlreadyReserved', -5, 'the line is already reserved by this client'),
    ('kPXISA_ErrorLineDriven', -6, 'the line is driven by a route'),
    ('kPXISA_ErrorLineReservedByOther', -7, 'the line is reserved by another client'),
    ('kPXISA_ErrorSessionLost', -8, 'the chassis session was lost'),
    ('kQorPxiTrm_ErrorUnexpected', -52000, 'out of memory or unexpected failure'),
    ('kQorPxiTrm_ErrorMemoryPrepare', -52001, 'new memory could not be prepared'),
    ('kQorPxiTrm_ErrorNotInitialized', -52003, 'service not initialised, or chassis busy'),
    ('kQorPxiTrm_ErrorJsonType', -52004, 'stored settings: wrong JSON type'),
    ('kQorPxiTrm_ErrorInvalidParameter', -52005, 'invalid JSON, or a library could not be loaded'),
    ('kQorPxiTrm_ErrorJsonItemNotFound', -52006, 'stored settings: JSON member not found'),
    ('kQorPxiTrm_ErrorOSFault', -52008, 'operating-system failure (file or thread)'),
    ('kQorPxiTrm_ErrorThreadStarted', -52016, 'a thread was already started'),
    ('kQorPciBrd_ErrorBufferTooSmall', -313002, 'PCI bridge library: buffer absent or too small'),
    ('kQorPciBrd_ErrorEntryPointMissing', -313008, 'PCI bridge library: entry point missing'),
    ('kQorPxiTrm_ErrorRouterEntryPointMissing', -313069, 'trigger router driver not loaded, or entry point missing'),
    ('kQorIni_ErrorDocumentNotCreated', -313314, 'INI file: document not created'),
    ('kQorIni_ErrorPathEmpty', -313315, 'INI file: path null or empty'),
    ('kQorIni_ErrorLoadFailed', -313316, 'INI file: loading failed'),
    ('kQorIni_ErrorNoDocument', -313317, 'INI file: no document open'),
    ('kQorIni_ErrorReadOnly', -313318, 'INI file: opened read-only'),
    ('kQorIni_ErrorWriteFailed', -313319, 'INI file: write failed'),
    ('kQorIni_ErrorNotDecimal', -313320, 'INI file: not a decimal number'),
    ('kQorIni_ErrorSectionNotFound', -313321, 'INI file: section not found'),
    ('kQorIni_ErrorKeyNotFound', -313322, 'INI file: section or key not found'),
    ('kQorIni_ErrorNoNumber', -313323, 'INI file: no number'),
    ('kQorText_ErrorNoTranslation', -313325, 'text without valid translation, or bad slot path'),
    ('kQorFs_ErrorPatternEmpty', -313326, 'file search: pattern empty'),
    ('kQorFs_ErrorSearchFailed', -313327, 'file search failed'),
    ('kQorPxiTrm_ErrorInternal', -313328, 'conversion failure, or no device database'),
    ('kQorDb_ErrorNotAdmitted', -313330, 'description file not admitted'),
    ('kQorDb_ErrorDescriptionNotFound', -313331, 'no chassis description found'),
    ('kQorFs_WarningNoMatch', 313300, 'file search: no file matched (warning)'),
)

# (constant name, value, meaning) of the values a caller passes or reads.
VALUES: Final[tuple[tuple[str, int, str], ...]] = (
    ('kQorPxiTrm_NoHandle', 0, 'never a chassis handle: the open calls hand out 1, 2, ...'),
    ('kQorPxiTrm_LinesPerBus', 8, 'trigger lines of each bus, numbered 0 to 7'),
    ('kQorPxiTrm_Release', 0, 'a_Reserve of PXISA_ChassisTrig_SetReservation: release the line'),
    ('kQorPxiTrm_Reserve', 1, 'a_Reserve of PXISA_ChassisTrig_SetReservation: reserve the line'),
    ('kQorPxiTrm_LineStateNotReserved', 0, 'line state: not reserved'),
    ('kQorPxiTrm_LineStateReserved', 1, 'line state: reserved and not driven'),
    ('kQorPxiTrm_LineStateDriven', 2, 'line state: reserved and driven by a route'),
    ('kQorPxiTrm_ClientLabelBufferSize', 256, 'bytes of the client label buffer of GetLineInformation'),
    ('kQorPxiTrm_ClientLabelMaxLength', 255, 'longest client label, in bytes, without the terminating zero'),
    ('kQorPxiTrm_NoFailedIndex', -1, 'failed index of SetReservationMultiple after success'),
    ('kQorPxiTrm_OpenStandard', 0, 'option of QORPXI_ChassisTrig_OpenChassis: requests are not stored'),
    ('kQorPxiTrm_OpenPersistent', 1, 'option of QORPXI_ChassisTrig_OpenChassis: requests are also stored'),
    ('kQorPxiTrm_RouteModeOneSource', 0, 'route mode: the destination has exactly one source'),
    ('kQorPxiTrm_RouteModeTwoSources', 1, 'route mode: the destination may take a second mode-1 source'),
    ('kQorPxiTrm_AnySource', -1, 'source bus and line of QORPXI_ChassisTrig_ClearRoute: whatever drives the destination'),
    ('kQorPxiTrm_StoredSettingsTaskFirstAttemptMs', 30000, "ms from the start to the first attempt of the task that applies another vendor's chassis' stored settings; the chassis is busy until the task ends"),
    ('kQorPxiTrm_StoredSettingsTaskRetryMs', 100, 'ms between two attempts of that task'),
    ('kQorPxiTrm_StoredSettingsTaskGivesUpMs', 180000, 'ms from the start to the end of that task if it never succeeds'),
)

# Every integer constant of the header but the codes, the values included.
CONSTANTS: Final[dict[str, int]] = {
    'QORPXITRM_VERSION_MAJOR': 4,
    'QORPXITRM_VERSION_MINOR': 0,
    'QORPXITRM_VERSION_PATCH': 1,
    'kQorPxiTrm_AnySource': -1,
    'kQorPxiTrm_ClientLabelBufferSize': 256,
    'kQorPxiTrm_ClientLabelMaxLength': 255,
    'kQorPxiTrm_LineStateDriven': 2,
    'kQorPxiTrm_LineStateNotReserved': 0,
    'kQorPxiTrm_LineStateReserved': 1,
    'kQorPxiTrm_LinesPerBus': 8,
    'kQorPxiTrm_NoFailedIndex': -1,
    'kQorPxiTrm_NoHandle': 0,
    'kQorPxiTrm_OpenPersistent': 1,
    'kQorPxiTrm_OpenStandard': 0,
    'kQorPxiTrm_Release': 0,
    'kQorPxiTrm_Reserve': 1,
    'kQorPxiTrm_RouteModeOneSource': 0,
    'kQorPxiTrm_RouteModeTwoSources': 1,
    'kQorPxiTrm_StoredSettingsTaskFirstAttemptMs': 30000,
    'kQorPxiTrm_StoredSettingsTaskGivesUpMs': 180000,
    'kQorPxiTrm_StoredSettingsTaskRetryMs': 100,
}

# The library's version, as the header's version macros give it.
VERSION = '4.0.1'
